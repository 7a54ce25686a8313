include(GoogleTest)
find_package(GTest REQUIRED)

# Every test binary is built when it is defined; a sanitizer build defines only the tests
# labelled for it, and the target orvela_checks builds exactly those.
add_custom_target(orvela_checks)

# orvela_add_test(NAME SOURCES ... LIBS ... [QT | OWN_MAIN] [LABELS asan tsan ...] [RESOURCE_LOCK name]
#                 [TIMEOUT seconds])
#   QT: the binary gets a QApplication on the offscreen platform.
#   OWN_MAIN: one of SOURCES defines main, which calls testsupport::isolateEnvironment()
#   before anything else, as the shared mains do.
#   RESOURCE_LOCK: no two tests holding the same lock run at once.
#   TIMEOUT: each test case of the binary is stopped after so many seconds (else ctest's own).
function(orvela_add_test name)
  cmake_parse_arguments(T "QT;OWN_MAIN" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_QT AND T_OWN_MAIN)
    message(FATAL_ERROR "orvela_add_test(${name}): QT and OWN_MAIN exclude each other")
  endif()
  if(NOT ORVELA_SANITIZER STREQUAL "" AND NOT ORVELA_SANITIZER IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  orvela_warnings(${name})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE orvela_test_env)
  elseif(T_QT)
    target_link_libraries(${name} PRIVATE orvela_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE orvela_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # One process per test case: each gets its own HOME and XDG folders from the test main.
  # gtest_discover_tests loses every list element but the first, so the labels travel as
  # one text ("asan,tsan"); ctest -L matches it by regular expression all the same.
  string(JOIN "," labels ${T_LABELS})
  set(properties)
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_TIMEOUT)
    list(APPEND properties TIMEOUT ${T_TIMEOUT})
  endif()
  # These come first: an empty label text vanishes and LABELS would take what follows.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties} LABELS "${labels}")
  add_dependencies(orvela_checks ${name})
endfunction()

# orvela_add_fuzz_targets(READERS lib [LINK lib] TARGETS name ...)
#   One libFuzzer program fuzz_<name> from fuzz_<name>.cpp per name (the "fuzz" preset, clang
#   only). The readers' library READERS is instrumented for coverage and the sanitizers; the
#   programs link LINK, by default READERS itself. scripts/fuzz runs each on corpus/<name>.
function(orvela_add_fuzz_targets)
  cmake_parse_arguments(F "" "READERS;LINK" "TARGETS" ${ARGN})
  if(NOT F_LINK)
    set(F_LINK ${F_READERS})
  endif()
  set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_compile_options(${F_READERS} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  foreach(reader ${F_TARGETS})
    add_executable(fuzz_${reader} fuzz_${reader}.cpp)
    orvela_warnings(fuzz_${reader})
    target_compile_options(fuzz_${reader} PRIVATE ${flags})
    target_link_options(fuzz_${reader} PRIVATE ${flags})
    target_link_libraries(fuzz_${reader} PRIVATE ${F_LINK})
    set_target_properties(fuzz_${reader} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(orvela_fuzz fuzz_${reader})
  endforeach()
endfunction()
