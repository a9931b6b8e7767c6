# Prints the size of the installer without its payload: the number we watch.
file(SIZE ${EXECUTABLE} executable_size)
file(SIZE ${PAYLOAD} payload_size)
math(EXPR stub_size "${executable_size} - ${payload_size}")
message(STATUS "installer: ${executable_size} bytes, payload ${payload_size} bytes, stub ${stub_size} bytes")
