# Ninja job pools sized by this machine's memory, so that `-j$(nproc)` never asks for more than it has:
# a compile of one of the heaviest files (those that build every case of a message set) needs up to
# VELMORIN_COMPILE_MEMORY_MB, the link of a sanitized test program up to VELMORIN_LINK_MEMORY_MB.
# With Ninja's own -j lower than a pool's size the pool changes nothing.

set(VELMORIN_COMPILE_MEMORY_MB 2000 CACHE STRING "Memory one compile may need at most, in MB (sizes the compile pool)")
set(VELMORIN_LINK_MEMORY_MB 4000 CACHE STRING "Memory one link may need at most, in MB (sizes the link pool)")

if(CMAKE_GENERATOR MATCHES "Ninja")
    cmake_host_system_information(RESULT memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
    math(EXPR compile_jobs "${memory_mb} / ${VELMORIN_COMPILE_MEMORY_MB}")
    math(EXPR link_jobs "${memory_mb} / ${VELMORIN_LINK_MEMORY_MB}")
    foreach(jobs compile_jobs link_jobs)
        if(${jobs} LESS 1)
            set(${jobs} 1)
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY JOB_POOLS velmorin_compile=${compile_jobs} velmorin_link=${link_jobs})
    set(CMAKE_JOB_POOL_COMPILE velmorin_compile)
    set(CMAKE_JOB_POOL_LINK velmorin_link)
    message(STATUS "Job pools for ${memory_mb} MB: ${compile_jobs} compiles, ${link_jobs} links at once")
endif()
