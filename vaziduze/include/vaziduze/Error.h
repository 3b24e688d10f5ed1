#pragma once

#include "vaziduze/Export.h"

#include <stdexcept>
#include <string>

namespace vaziduze {

// The error the core library throws for a keyed message ("key=default text"). what() is the
// default text.
class VAZIDUZE_API Error : public std::runtime_error {
public:
    Error(int inLevel, std::string inKey, const std::string& inDefaultText, long inModule,
          long inCode);
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() override;

    int Level() const noexcept { return level; }
    const std::string& Key() const noexcept { return key; }
    std::string DefaultText() const { return what(); }
    long Module() const noexcept { return module; }
    long Code() const noexcept { return code; }

private:
    int level;
    std::string key;
    long module;
    long code;
};

} // namespace vaziduze
