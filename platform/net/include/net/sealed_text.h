#pragma once
// Secrets kept in settings files (the update service's password) are stored sealed: encrypted
// with AES-256-GCM under a key derived from this machine's identity, written as
// "sealed1:" + base64(nonce, cipher text, tag). A copy of the settings file is of no use on
// another machine, and the secret is never readable in the file itself. This guards against
// reading the file, not against a local user who can also read the machine's identity.
#include <optional>
#include <string>

namespace net
{

bool IsSealed(const std::string &stored);
std::string Seal(const std::string &secret);
// The secret of a sealed text; nothing when the text is not sealed, was sealed on another
// machine or was altered.
std::optional<std::string> Unseal(const std::string &stored);

// Test hook: the machine identity the key is derived from (empty: the machine's own).
void SetMachineIdentityForTesting(const std::string &identity);

} // namespace net
