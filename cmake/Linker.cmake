# The linker: LLVM's lld when the compiler can use it, else mold, else GNU ld. lld links the sanitizer trees'
# test programs some fifteen times faster than GNU ld, and marks a library linked with -Bsymbolic as GNU ld
# does (DF_SYMBOLIC), which mold 1.10 does not. -DKELOMIRA_LINKER=bfd (or lld, mold) chooses.
include(CheckLinkerFlag)

set(KELOMIRA_LINKER "" CACHE STRING "lld, mold or bfd; empty takes the first of lld and mold that works")
if(KELOMIRA_LINKER STREQUAL "")
    set(kelomira_linkers lld mold)
else()
    set(kelomira_linkers ${KELOMIRA_LINKER})
endif()
foreach(linker ${kelomira_linkers})
    check_linker_flag(CXX -fuse-ld=${linker} KELOMIRA_LINKER_${linker}_WORKS)
    if(KELOMIRA_LINKER_${linker}_WORKS)
        add_link_options(-fuse-ld=${linker})
        message(STATUS "Linker: ${linker}")
        break()
    endif()
endforeach()
if(NOT KELOMIRA_LINKER STREQUAL "" AND NOT KELOMIRA_LINKER_${KELOMIRA_LINKER}_WORKS)
    message(FATAL_ERROR "The compiler cannot link with ${KELOMIRA_LINKER}")
endif()
