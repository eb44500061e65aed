// Xvfb started with -displayfd: it writes its display number once it listens.
#include "private_x_server.h"

#include "x11_window.h"

#include <fcntl.h>
#include <unistd.h>

bool PrivateXServer::Start(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const bool started = m_server.Start(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-noreset", "-nolisten", "tcp"}, {},
        true);
    close(fds[1]);
    std::string number;
    char c;
    // Xvfb writes the display number and a newline once it accepts clients.
    while (started && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    m_name = ":" + number;
    return true;
}

Display* PrivateXServer::Connect() const
{
    Display* display = XOpenDisplay(m_name.c_str());
    if (display)
        IgnoreXErrors();
    return display;
}
