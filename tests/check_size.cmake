# The size budget of the shipped installer: the stub (the installer without
# its payload archive) at most STUB_BUDGET bytes, the whole installer at most
# INSTALLER_BUDGET (not checked when INSTALLER_BUDGET is 0: a payload archive
# of someone else's has a size of its own).
file(SIZE ${EXECUTABLE} executable_size)
file(SIZE ${PAYLOAD} payload_size)
math(EXPR stub_size "${executable_size} - ${payload_size}")
message(STATUS "installer ${executable_size} bytes (budget ${INSTALLER_BUDGET}), stub ${stub_size} bytes "
               "(budget ${STUB_BUDGET}), payload ${payload_size} bytes")
if(stub_size GREATER STUB_BUDGET)
    message(FATAL_ERROR "the stub is ${stub_size} bytes, over its budget of ${STUB_BUDGET}")
endif()
if(INSTALLER_BUDGET GREATER 0 AND executable_size GREATER INSTALLER_BUDGET)
    message(FATAL_ERROR "the installer is ${executable_size} bytes, over its budget of ${INSTALLER_BUDGET}")
endif()
