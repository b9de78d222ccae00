# Prints the size of FILE and, given LIMIT, the room left under it (or how
# far over it the file is).
file(SIZE "${FILE}" size)
if(DEFINED LIMIT)
    math(EXPR room "${LIMIT} - ${size}")
    if(room LESS 0)
        math(EXPR over "0 - ${room}")
        message("${size} bytes, ${over} over the budget of ${LIMIT}")
    else()
        message("${size} bytes, ${room} bytes of room left under ${LIMIT}")
    endif()
else()
    message("${size} bytes")
endif()
