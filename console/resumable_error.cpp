// The one error the trap resumes: the movie player's frame load.
#include "console/error.h"

namespace tarvel {

bool isResumable(const TarvelError& error) {
    switch (error.number) {
        case errors::FileNotFound:
        case errors::BadFileMode:
        case errors::InputPastEnd:
        case errors::PathFileAccess:
            return error.site == site::MovieFrame;
        default:
            return false;
    }
}

}  // namespace tarvel
