# Read by cpack for a cross-built package, where dpkg-shlibdeps cannot look into the program: the Depends
# field names libc6 at the newest GLIBC_ symbol version the program asks for, the version the build needs.
execute_process(
  COMMAND ${CPACK_KESTREL_READELF} --version-info --wide ${CPACK_KESTREL_PROGRAM}
  OUTPUT_VARIABLE version_info
  RESULT_VARIABLE readelf_status)
if(NOT readelf_status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${CPACK_KESTREL_PROGRAM}")
endif()
string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" glibc_versions "${version_info}")
set(newest 0)
foreach(version IN LISTS glibc_versions)
  string(REPLACE "GLIBC_" "" version ${version})
  if(version VERSION_GREATER newest)
    set(newest ${version})
  endif()
endforeach()
if(newest VERSION_EQUAL 0)
  message(FATAL_ERROR "${CPACK_KESTREL_PROGRAM} names no GLIBC_ version")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
