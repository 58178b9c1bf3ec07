// A print server that takes the connection and never answers: a listener on the loopback
// address that reads what comes in and writes nothing back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace korvelan::testing {

class SilentServer {
 public:
  SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    address_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~SilentServer() {
    if (client_ >= 0) close(client_);
    if (listener_ >= 0) close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // "127.0.0.1:PORT", for CUPS_SERVER; empty when no listener could be set up.
  const std::string& address() const { return address_; }

  // Takes the first connection and waits for its request to begin (which is never answered);
  // false when none came within `limit`.
  bool takeRequest(std::chrono::milliseconds limit) {
    pollfd incoming{listener_, POLLIN, 0};
    if (poll(&incoming, 1, int(limit.count())) != 1) return false;
    client_ = accept(listener_, nullptr, nullptr);
    pollfd request{client_, POLLIN, 0};
    char bytes[256];
    return client_ >= 0 && poll(&request, 1, int(limit.count())) == 1 &&
           recv(client_, bytes, sizeof bytes, 0) > 0;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  std::string address_;
};

}  // namespace korvelan::testing
