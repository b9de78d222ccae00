# The product and its Windows tests (mingw-w64, i686 or x86_64).
enable_language(RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Small code, no exception or RTTI machinery, nothing that needs operator new.
# Link-time optimisation: the library's objects hold the compiler's
# intermediate code beside their machine code, so the exe is optimised as one
# program (calls within it pass arguments in registers, code used once is
# inlined, what nothing reaches goes), while the test programs link the
# machine code (-fno-lto in tests/win). No frame may exceed 3,500 bytes: the
# 32-bit exe goes without stack probes, and the system's guard page grows
# the stack only for a program that touches it page by page. The limit is an
# error of its own, not a warning made one by -Werror, because the frames
# that inlining across modules builds appear only at the link, which is not
# given the compile warnings (tests/static/frame_limit shows such a frame
# failing the link).
set(PRODUCT_FLAGS -Oz -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections
    -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fomit-frame-pointer -fno-inline-functions-called-once -fno-jump-tables
    -flto -flto-partition=one -ffat-lto-objects -Werror=frame-larger-than=3500 -Wvla)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 32-bit only: arguments pushed, not stored into a reserved block (GCC
    # allows that only without stack probes, which no frame of 3,500 bytes
    # needs), and the 4-byte stack alignment of the 32-bit Windows ABI
    # instead of realigning every frame to 16 (no SSE code is generated).
    # Arrays and tables at the alignment of their type, not padded to 32
    # bytes each for vector loads that this code never makes. Each function's
    # registers saved once at its entry, not again on the paths that the
    # compiler would otherwise move the saves into (shrink-wrapping).
    # Instructions of the Pentium and no later: the compiler's default, the
    # Pentium Pro, would use cmov and fcomi, which a Pentium or Pentium MMX
    # running Windows 95 faults on (tests/static/check_exe.py disassembles
    # the exe to hold that, runtime pieces included).
    list(APPEND PRODUCT_FLAGS -mno-accumulate-outgoing-args -mno-stack-arg-probe
        -mpreferred-stack-boundary=2 -malign-data=abi -fno-shrink-wrap
        -march=i586 -mtune=generic)
endif()

set(KW_DEFINITIONS WINVER=0x0400 _WIN32_WINNT=0x0601 _WIN32_IE=0x0600 NOMINMAX WIN32_LEAN_AND_MEAN)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The 32-bit build checks the structure sizes that the program relies on.
    list(APPEND KW_DEFINITIONS KW_CHECK_32BIT_LAYOUT)
endif()

add_library(shared_core OBJECT ${SHARED_PURE_SOURCES} ${SHARED_WINDOWS_SOURCES})
target_include_directories(shared_core PUBLIC src)
target_compile_options(shared_core PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_compile_definitions(shared_core PUBLIC ${KW_DEFINITIONS})

add_library(uninstaller_core STATIC ${PURE_SOURCES} ${WINDOWS_SOURCES} $<TARGET_OBJECTS:shared_core>)
target_include_directories(uninstaller_core PUBLIC src src/Stub)
target_compile_options(uninstaller_core PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_compile_definitions(uninstaller_core PUBLIC ${KW_DEFINITIONS})
target_link_libraries(uninstaller_core PUBLIC comctl32 shell32 advapi32 gdi32 user32 kernel32)

# How the shipped exe and its test variant are linked: static, stripped, with
# the product flags for the link-time optimisation. Subsystem and OS version
# 4.0 so that Windows 95 and NT 4.0 loaders accept the file. No C runtime
# start-up code (src/Stub/Entry.cpp says why none is needed).
# The program often runs elevated, so it keeps its relocations and asks to be
# placed at a random base (ASLR), with data pages that cannot be executed
# (DEP) and without the compatibility shims for old programs under Terminal
# Services; on 64 bits the random base may lie anywhere in the address space.
# Windows 95 to NT 4.0 ignore these header bits and load the exe at its
# preferred base, which is always free in a new process.
# The link-time flags are the product flags less the per-function and
# per-variable sections: after link-time optimisation they would only place
# zero-filled variables in the initialised data.
set(LTO_LINK_FLAGS ${PRODUCT_FLAGS})
list(REMOVE_ITEM LTO_LINK_FLAGS -ffunction-sections -fdata-sections)
set(EXE_LINK_OPTIONS -static -s -nostartfiles ${LTO_LINK_FLAGS} -Wl,--gc-sections
    -Wl,--subsystem,windows:4.0 -Wl,--major-os-version,4 -Wl,--minor-os-version,0
    -Wl,--dynamicbase -Wl,--enable-reloc-section -Wl,--nxcompat -Wl,--tsaware
    -Wl,--disable-auto-import)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    list(APPEND EXE_LINK_OPTIONS -Wl,--high-entropy-va)
endif()
# The C library's string routines are called only from the code that the
# link-time optimisation makes (the compiler treats them as built-ins, so no
# object lists them), which has msvcrt's import library opened only after
# that step; the linker (binutils 2.40) then crashes while it builds the
# relocation table. Asking for strlen up front, with msvcrt named after the
# library, opens it in time.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND EXE_LINK_OPTIONS -Wl,--undefined,_strlen)
else()
    list(APPEND EXE_LINK_OPTIONS -Wl,--undefined,strlen)
endif()
set(EXE_LINK_LIBRARIES uninstaller_core msvcrt)

add_executable(uninstall WIN32 src/Stub/Entry.cpp res/uninstall.rc)
target_compile_options(uninstall PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_link_libraries(uninstall PRIVATE ${EXE_LINK_LIBRARIES})
target_link_options(uninstall PRIVATE ${EXE_LINK_OPTIONS} -Wl,-Map=${CMAKE_BINARY_DIR}/uninstall.map)
# The 32-bit exe's size budget, with every module and the relocations in
# (tests/static/check_exe.py holds the same figure).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(SIZE_BUDGET -DLIMIT=81920)
else()
    set(SIZE_BUDGET)
endif()
add_custom_command(TARGET uninstall POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E echo_append "uninstall.exe stripped size: "
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:uninstall> ${SIZE_BUDGET} -P ${CMAKE_SOURCE_DIR}/cmake/PrintSize.cmake
    VERBATIM)

# For the split-run tests only: the same program with a stand-in for the
# administrator test (tests/win/LimitedRights.cpp) and for the check of the
# product folder's access list (tests/win/AdminOnlySource.cpp). Never shipped.
add_executable(uninstall_limited WIN32 src/Stub/Entry.cpp tests/win/LimitedRights.cpp
    tests/win/AdminOnlySource.cpp res/uninstall.rc)
target_compile_options(uninstall_limited PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_link_libraries(uninstall_limited PRIVATE ${EXE_LINK_LIBRARIES})
target_link_options(uninstall_limited PRIVATE ${EXE_LINK_OPTIONS})

# The same, with an elevation prompt that the user declines
# (tests/win/DeclinedElevation.cpp), which Wine never shows. Never shipped.
add_executable(uninstall_declined WIN32 src/Stub/Entry.cpp tests/win/LimitedRights.cpp
    tests/win/AdminOnlySource.cpp tests/win/DeclinedElevation.cpp res/uninstall.rc)
target_compile_options(uninstall_declined PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_link_libraries(uninstall_declined PRIVATE ${EXE_LINK_LIBRARIES})
target_link_options(uninstall_declined PRIVATE ${EXE_LINK_OPTIONS})

# The same, with a client that starts 12 s after its process was made
# (tests/win/SlowClientStart.cpp). Never shipped.
add_executable(uninstall_slow_client WIN32 src/Stub/Entry.cpp tests/win/LimitedRights.cpp
    tests/win/AdminOnlySource.cpp tests/win/SlowClientStart.cpp res/uninstall.rc)
target_compile_options(uninstall_slow_client PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_link_libraries(uninstall_slow_client PRIVATE ${EXE_LINK_LIBRARIES})
target_link_options(uninstall_slow_client PRIVATE ${EXE_LINK_OPTIONS})

# The shipped program with a restart that is recorded instead of made
# (tests/win/RestartStandIn.cpp), which would end Wine's session. Never shipped.
add_executable(uninstall_restart WIN32 src/Stub/Entry.cpp tests/win/RestartStandIn.cpp
    res/uninstall.rc)
target_compile_options(uninstall_restart PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_link_libraries(uninstall_restart PRIVATE ${EXE_LINK_LIBRARIES})
target_link_options(uninstall_restart PRIVATE ${EXE_LINK_OPTIONS})

# The same as uninstall_limited, for a product installed into a folder that
# every user can change (tests/win/UserWritableSource.cpp). Never shipped.
add_executable(uninstall_writable WIN32 src/Stub/Entry.cpp tests/win/LimitedRights.cpp
    tests/win/UserWritableSource.cpp res/uninstall.rc)
target_compile_options(uninstall_writable PRIVATE ${WARNINGS} ${PRODUCT_FLAGS})
target_link_libraries(uninstall_writable PRIVATE ${EXE_LINK_LIBRARIES})
target_link_options(uninstall_writable PRIVATE ${EXE_LINK_OPTIONS})

# The vendor tool as a console program, from the native tool's sources over
# the pure modules (on the C heap): nothing of it reaches uninstall.exe.
add_executable(kwu ${KWU_SOURCES} tools/kwu/main.cpp ${SHARED_PURE_SOURCES} ${PURE_SOURCES}
    src/HostMemory.cpp)
target_include_directories(kwu PRIVATE src src/Stub tools/kwu)
target_compile_options(kwu PRIVATE ${WARNINGS} -Os)
target_link_options(kwu PRIVATE -static -s)

option(KW_WINDOWS_TESTS "Build the Windows tests" ON)
if(KW_WINDOWS_TESTS)
    add_subdirectory(tests/win)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The shipped exe itself: format, subsystem, imports, resources, manifest,
    # size, hardening flags, instruction set and frames.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    if(NOT CMAKE_OBJDUMP)
        message(FATAL_ERROR "the static check disassembles the exe: i686-w64-mingw32-objdump is needed")
    endif()
    set(CHECK_EXE_ARGS $<TARGET_FILE:uninstall> ${CMAKE_SOURCE_DIR}/tests/static/allowed-imports.txt
        ${CMAKE_BINARY_DIR}/uninstall.map ${CMAKE_OBJDUMP})
    add_test(NAME static.uninstall_exe
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/static/check_exe.py ${CHECK_EXE_ARGS})
    # The same check on copies of the exe with one fault each, which it must fail.
    add_test(NAME static.uninstall_exe_faults
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/static/check_exe_faults.py ${CHECK_EXE_ARGS})
    # A frame above the limit that only inlining across modules makes fails
    # the link with the exe's own options.
    list(JOIN PRODUCT_FLAGS " " product_flags_text)
    list(JOIN WARNINGS " " warnings_text)
    list(JOIN EXE_LINK_OPTIONS " " link_options_text)
    add_test(NAME static.link_frame_limit
        COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
            "-DCOMPILE_FLAGS=${warnings_text} ${product_flags_text}" "-DLINK_FLAGS=${link_options_text}"
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/static/frame_limit
            -DWORK_DIR=${CMAKE_BINARY_DIR}/frame_limit
            -P ${CMAKE_SOURCE_DIR}/tests/static/check_link_frame.cmake)
endif()
