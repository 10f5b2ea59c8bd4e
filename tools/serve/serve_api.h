// The server's answers, as plain functions of the request's path and
// parameters and the inputs read at start, so that they can be tested without
// a network: each is the same figures the companion tools print for the same
// options. Nothing is kept from one request to the next.
#pragma once

#include <map>
#include <string>

#include "tools/serve/serve_inputs.h"

namespace tarvel::tools {

using QueryParams = std::multimap<std::string, std::string>;

struct Reply {
    int status = 200;
    std::string type = "application/json";
    std::string body;
};

// A JSON body {"error": message}.
Reply errorReply(int status, const std::string& message);

// The answer to GET `path` (no query) with `params`; nullopt-like 404 reply for
// a path that is not one of the API's. Bad parameters give 400 with a message
// that names the parameter, as the tools name their options.
Reply apiReply(const std::string& path, const QueryParams& params, const ServeInputs& in);

}  // namespace tarvel::tools
