/*
 * Carries level, key, module and code beside the default text, which what() returns.
 */
#include "vaziduze/Error.h"

#include <utility>

namespace vaziduze {

Error::Error(int inLevel, std::string inKey, const std::string& inDefaultText, long inModule,
             long inCode)
    : std::runtime_error(inDefaultText), level(inLevel), key(std::move(inKey)), module(inModule),
      code(inCode) {}

Error::~Error() = default;

} // namespace vaziduze
