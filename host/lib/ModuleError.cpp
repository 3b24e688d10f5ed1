/*
 * Builds the module exception: what() gives the message, and the file is kept separately.
 */
#include <quorunittesting/host/ModuleSet.h>

namespace quorunittesting {
namespace host {

ModuleError::ModuleError(const std::string& inFile, const std::string& inMessage)
    : std::runtime_error(inMessage), file(inFile) {}

} // namespace host
} // namespace quorunittesting
