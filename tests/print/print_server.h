// The print server of the tests' own (tests/print/cupsd.sh), for the tests that print on it:
// ctest starts it before them and stops it after them (the print_server fixture of
// tests/print/print_server.cmake), and KORVELAN_TEST_CUPS_POINTER names the file that holds its
// folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvelan::testing {

// The server's folder: its socket is cups.sock there, and its printers write into out/. Empty
// when no server was started (the test program is run outside ctest).
inline std::filesystem::path printServerFolder() {
  const char* pointer = std::getenv("KORVELAN_TEST_CUPS_POINTER");
  if (!pointer) return {};
  std::ifstream in(pointer);
  std::string folder;
  std::getline(in, folder);
  return folder;
}

// `Base` with the print system pointed at the server before `Base` is set up, and before any
// thread asks the print system: every thread reads the server from the environment. Without a
// server the test is skipped.
template <typename Base>
class OnTestPrintServer : public Base {
 protected:
  void SetUp() override {
    if (printServerFolder().empty())
      GTEST_SKIP() << "no print server of the tests' own: run through ctest";
    setenv("CUPS_SERVER", (printServerFolder() / "cups.sock").c_str(), 1);
    Base::SetUp();
  }
};

}  // namespace korvelan::testing
