// Windows has no copy of a process to try a module in: a module loads without a trial.

#include "InitialiserTrial.h"

namespace quorunittesting {
namespace host {

void InitialiserTrial::Run(const std::string&, const std::filesystem::path&) {}

} // namespace host
} // namespace quorunittesting
