# What users of the libraries need with them: Boost's headers and the legacy
# MongoDB C++ driver (Debian: libboost-dev, libmongoclient-dev). Included by
# the build and by the installed package configuration.

include(CMakeFindDependencyMacro)
find_dependency(Boost 1.74)

# An imported target for a system library found by one of its headers.
function(zv_import_system_library target header library package)
  if(TARGET ${target})
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${target}" id)
  find_path(${id}_INCLUDE_DIR ${header})
  find_library(${id}_LIBRARY ${library})
  if(NOT ${id}_INCLUDE_DIR OR NOT ${id}_LIBRARY)
    message(FATAL_ERROR "${header} or lib${library} is missing (Debian: ${package})")
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${id}_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${${id}_LIBRARY}")
endfunction()

zv_import_system_library(zv::mongoclient mongo/bson/bson.h mongoclient libmongoclient-dev)

if(NOT TARGET zv::boost)
  add_library(zv::boost INTERFACE IMPORTED GLOBAL)
  set_target_properties(zv::boost PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)
endif()
