#pragma once
// E-mail of one file through the desktop's mail client: a new message with the file attached
// and the subject filled in, for the user to address and send. The client is started through
// xdg-email with every value passed as its own argument, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace mailing
{

// Starts the mail client; returns 0 when it took the message, else the mail starter's exit
// code (-1 when it could not be run at all).
int MailFile(const std::string &attachment, const std::string &subject);

// Whether a result of MailFile means that the desktop has no mail client to take the message:
// the mail starter found none (its exit code 3), or could not be run itself.
bool NoMailClient(int result);

// Test hook: receives the program and its arguments in place of starting it; its result is
// MailFile's. An empty hook goes back to the real client.
using MailRunner =
    std::function<int(const std::string &program, const std::vector<std::string> &args)>;
void SetMailRunnerForTesting(MailRunner runner);

} // namespace mailing
