#pragma once

#define ZV_FRAMEWORK_API __attribute__((visibility("default")))
