# The print server of the tests' own (cupsd.sh): the print_server fixture starts it before the
# tests that require it and stops it after them; the server writes its folder into this file,
# which those tests find through KORVELAN_TEST_CUPS_POINTER (tests/print/print_server.h).
set(korvelan_print_server_pointer ${CMAKE_BINARY_DIR}/tests/print/print-server-folder)

# The tests of `target`, each under `label`, that print on the server.
function(korvelan_discover_print_server_tests target label)
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label} FIXTURES_REQUIRED print_server
               ENVIRONMENT KORVELAN_TEST_CUPS_POINTER=${korvelan_print_server_pointer}
    DISCOVERY_TIMEOUT 60)
endfunction()
