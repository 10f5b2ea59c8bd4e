// The one error the trap resumes: the movie player's frame load.
#include "console/error.h"

namespace tarvel {

bool isResumable(const TarvelError& error) {
    return error.site == site::MovieFrame &&
           (error.number == 53 || error.number == 54 || error.number == 62 || error.number == 75);
}

}  // namespace tarvel
