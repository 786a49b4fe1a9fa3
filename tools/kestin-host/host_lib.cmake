# kestin-host's library, defined by whichever folder needs it first (the test suites are added
# before tools/): the host's module loading, host objects and WAV I/O.
if(TARGET kestin_host_lib)
  return()
endif()
set(KESTIN_HOST_DIR ${CMAKE_SOURCE_DIR}/tools/kestin-host)
file(GLOB KESTIN_HOST_SOURCES CONFIGURE_DEPENDS ${KESTIN_HOST_DIR}/lib/*.cpp)
add_library(kestin_host_lib STATIC ${KESTIN_HOST_SOURCES})
target_include_directories(kestin_host_lib PUBLIC ${CMAKE_SOURCE_DIR})
foreach(sdk kestin_sdk kestin_sdk_vst3 kestin_sdk_clap)
  if(TARGET ${sdk})
    target_link_libraries(kestin_host_lib PUBLIC ${sdk})
  endif()
endforeach()
target_link_libraries(kestin_host_lib PUBLIC ${CMAKE_DL_LIBS})
kestin_own_target(kestin_host_lib)
# The host calls into objects made by other modules (other compilers, C vtables, no run-time type
# information of ours): UBSan's vptr check cannot judge those calls.
if(CMAKE_CXX_FLAGS MATCHES "undefined")
  target_compile_options(kestin_host_lib PUBLIC -fno-sanitize=vptr)
endif()
