# What users of the libraries need with them: Boost's headers and the legacy
# MongoDB C++ driver (Debian: libboost-dev, libmongoclient-dev). Included by
# the build and by the installed package configuration. A dependency that is
# not found is added to ZV_MISSING_DEPENDENCIES, with the Debian package that
# holds it, and left to the includer: the build stops, the package
# configuration reports the package as not found.

# An imported target for a system library found by one of its headers.
function(zv_import_system_library target header library package)
  if(TARGET ${target})
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${target}" id)
  find_path(${id}_INCLUDE_DIR ${header})
  find_library(${id}_LIBRARY ${library})
  if(NOT ${id}_INCLUDE_DIR OR NOT ${id}_LIBRARY)
    set(ZV_MISSING_DEPENDENCIES ${ZV_MISSING_DEPENDENCIES}
      "${header} or lib${library} (Debian: ${package})" PARENT_SCOPE)
    return()
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${id}_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${${id}_LIBRARY}")
endfunction()

set(ZV_MISSING_DEPENDENCIES "")

# QUIET: when Boost is missing, the message below names what to install.
find_package(Boost 1.74 QUIET)
if(NOT Boost_FOUND)
  list(APPEND ZV_MISSING_DEPENDENCIES "Boost 1.74 or later (Debian: libboost-dev)")
elseif(NOT TARGET zv::boost)
  add_library(zv::boost INTERFACE IMPORTED GLOBAL)
  set_target_properties(zv::boost PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)
endif()

zv_import_system_library(zv::mongoclient mongo/bson/bson.h mongoclient libmongoclient-dev)
