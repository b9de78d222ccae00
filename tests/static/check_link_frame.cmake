# Shows that a frame above the limit fails the exe's link even when no
# module has one: compiles tests/static/frame_limit with the product's
# compile flags (which must succeed, as each module's frames are small) and
# links it with the exe's link options, which must fail on the frame that
# inlining across the two modules makes.
#
# cmake -DCOMPILER=... -DCOMPILE_FLAGS="..." -DLINK_FLAGS="..." -DSOURCE_DIR=... -DWORK_DIR=... -P check_link_frame.cmake
separate_arguments(compile_flags UNIX_COMMAND "${COMPILE_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(objects)
foreach(name Outer Inner)
    execute_process(COMMAND ${COMPILER} ${compile_flags} -c "${SOURCE_DIR}/${name}.cpp"
            -o "${WORK_DIR}/${name}.obj"
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}.cpp does not compile with the product's flags:\n${out}")
    endif()
    list(APPEND objects "${WORK_DIR}/${name}.obj")
endforeach()
message("ok   each module compiles: its own frames are within the limit")

execute_process(COMMAND ${COMPILER} ${link_flags} ${objects} -o "${WORK_DIR}/frame.exe" -lmsvcrt -lkernel32
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
    message(FATAL_ERROR "the link succeeded: a frame above the limit would ship\n${out}")
endif()
if(NOT out MATCHES "frame size of [0-9]+ bytes is larger than 3500 bytes \\[-Werror=frame-larger-than=\\]")
    message(FATAL_ERROR "the link failed, but not on the frame:\n${out}")
endif()
string(REGEX MATCH "frame size of [0-9]+ bytes" frame "${out}")
message("ok   the link fails on the ${frame} made across the modules")
