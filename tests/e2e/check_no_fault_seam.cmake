# Fails when a shipped executable holds the fault seam's variable name, or
# when the test copy lacks it (then the check would prove nothing).
# usage: cmake -DSHIPPED=a.exe;b.exe -DSEAMED=c.exe -P check_no_fault_seam.cmake
set(marker "INSTALLER_FAULT")
file(STRINGS "${SEAMED}" found REGEX "${marker}")
if(NOT found)
    message(FATAL_ERROR "${SEAMED} does not hold ${marker}: the check cannot see the seam")
endif()
foreach(program IN LISTS SHIPPED)
    file(STRINGS "${program}" found REGEX "${marker}|RegSetValueEx\\|")
    if(found)
        message(FATAL_ERROR "${program} holds the fault seam: ${found}")
    endif()
    message(STATUS "${program}: no fault seam")
endforeach()
