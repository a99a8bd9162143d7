#pragma once

#define ZV_COMMON_API __attribute__((visibility("default")))
