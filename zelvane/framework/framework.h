#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// Everything a host needs of the data-description framework.

#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/data_creator.h"
#include "zelvane/framework/ext_data_type.h"
#include "zelvane/framework/field_des.h"
#include "zelvane/framework/field_parse.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/struct_des.h"
#include "zelvane/framework/type_manager.h"

#endif
