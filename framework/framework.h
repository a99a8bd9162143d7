#pragma once
// Everything a host needs of the data-description framework.

#include "framework/bson.h"
#include "framework/bson_validate.h"
#include "framework/data_creator.h"
#include "framework/ext_data_type.h"
#include "framework/field_des.h"
#include "framework/field_parse.h"
#include "framework/idata.h"
#include "framework/struct_des.h"
#include "framework/type_manager.h"
