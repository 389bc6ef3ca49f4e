#pragma once
// The process environment and the identity of this computer and user.
// Reads only; nothing here calls setenv, so it is safe from any thread as long
// as the program itself does not change its environment after threads start.

#include <optional>
#include <string>

namespace plat {

// The value of an environment variable. The exact name wins; otherwise the
// first variable whose name matches without regard to ASCII case, because the
// configured %NAME% references were written for a system whose names ignore
// case (%windir%, %Temp%).
std::optional<std::string> GetEnvironment(const std::string& name);

// $HOME, else the home folder of the passwd entry, else "".
std::string HomeDirectory();

// The login name of the real user ($USER is not trusted), "" when unknown.
std::string LoginName();

// The host name cut at its first ".", "" on failure.
std::string ShortHostName();

}  // namespace plat
