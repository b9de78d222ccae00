# The pure modules, natively: unit tests in milliseconds, sanitizers, fuzzers,
# the parsing benchmark.
option(KW_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KW_FUZZ "Build the fuzz targets (clang's libFuzzer)" OFF)
set(KW_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs in the test run")
if(KW_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

add_library(shared_pure OBJECT ${SHARED_PURE_SOURCES} src/HostMemory.cpp)
target_include_directories(shared_pure PUBLIC src)
target_compile_options(shared_pure PRIVATE ${WARNINGS})

add_library(uninstaller_pure STATIC ${PURE_SOURCES} $<TARGET_OBJECTS:shared_pure>)
target_include_directories(uninstaller_pure PUBLIC src src/Stub)
target_compile_options(uninstaller_pure PRIVATE ${WARNINGS})

add_library(kwu_core STATIC ${KWU_SOURCES})
target_include_directories(kwu_core PUBLIC tools/kwu)
target_compile_options(kwu_core PRIVATE ${WARNINGS})
target_link_libraries(kwu_core PUBLIC uninstaller_pure)
add_executable(kwu tools/kwu/main.cpp)
target_compile_options(kwu PRIVATE ${WARNINGS})
target_link_libraries(kwu PRIVATE kwu_core)

find_package(GTest REQUIRED)
add_subdirectory(tests/host)

if(NOT KW_SANITIZE)
    # Every C++ source laid out by .clang-format (checked once, in the plain
    # host build).
    add_test(NAME static.format COMMAND ${SH_PROGRAM} ${CMAKE_SOURCE_DIR}/tests/static/check_format.sh
        ${CMAKE_SOURCE_DIR})

    # Timing means something only without the sanitizers.
    find_package(benchmark REQUIRED)
    add_executable(parse_benchmark tests/bench/ParseBenchmark.cpp)
    target_compile_options(parse_benchmark PRIVATE ${WARNINGS})
    target_link_libraries(parse_benchmark PRIVATE uninstaller_pure benchmark::benchmark)
    add_test(NAME benchmark.parse COMMAND parse_benchmark)
    set_tests_properties(benchmark.parse PROPERTIES RUN_SERIAL TRUE)
endif()

if(KW_FUZZ)
    # The library under test carries the fuzzer's coverage instrumentation,
    # not only the harnesses: without it the fuzzer sees no branch of the
    # parsers and mutates blindly.
    add_library(uninstaller_pure_fuzz STATIC ${SHARED_PURE_SOURCES} ${PURE_SOURCES} src/HostMemory.cpp)
    target_include_directories(uninstaller_pure_fuzz PUBLIC src src/Stub)
    target_compile_options(uninstaller_pure_fuzz PRIVATE ${WARNINGS} -fsanitize=fuzzer-no-link)
    foreach(target FuzzUninstallData FuzzCsvLine FuzzIpcMessage)
        add_executable(${target} tests/fuzz/${target}.cpp)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${target} PRIVATE uninstaller_pure_fuzz)
    endforeach()
    add_test(NAME fuzz.uninstall_data COMMAND /bin/sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh
        $<TARGET_FILE:FuzzUninstallData> ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/data ${KW_FUZZ_SECONDS}
        ${CMAKE_SOURCE_DIR}/tests/fuzz/data.dict)
    add_test(NAME fuzz.csv_line COMMAND /bin/sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh
        $<TARGET_FILE:FuzzCsvLine> ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/csv ${KW_FUZZ_SECONDS}
        ${CMAKE_SOURCE_DIR}/tests/fuzz/csv.dict)
    add_test(NAME fuzz.ipc_message COMMAND /bin/sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh
        $<TARGET_FILE:FuzzIpcMessage> ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/ipc ${KW_FUZZ_SECONDS}
        ${CMAKE_SOURCE_DIR}/tests/fuzz/ipc.dict)
endif()
