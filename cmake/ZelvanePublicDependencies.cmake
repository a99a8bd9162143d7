# What users of the libraries need with them: Boost's headers and the legacy
# MongoDB C++ driver (Debian: libboost-dev, libmongoclient-dev). Included by
# the build and by the installed package configuration.

include(CMakeFindDependencyMacro)
find_dependency(Boost 1.74)

if(NOT TARGET zv::mongoclient)
  find_path(ZV_MONGO_INCLUDE_DIR mongo/bson/bson.h)
  find_library(ZV_MONGO_LIBRARY mongoclient)
  if(NOT ZV_MONGO_INCLUDE_DIR OR NOT ZV_MONGO_LIBRARY)
    message(FATAL_ERROR "The legacy MongoDB C++ driver is missing (Debian: libmongoclient-dev)")
  endif()
  add_library(zv::mongoclient INTERFACE IMPORTED)
  set_target_properties(zv::mongoclient PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ZV_MONGO_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${ZV_MONGO_LIBRARY}")
endif()

if(NOT TARGET zv::boost)
  add_library(zv::boost INTERFACE IMPORTED)
  set_target_properties(zv::boost PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)
endif()
