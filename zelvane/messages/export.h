#pragma once

#define ZV_CONNECT_API __attribute__((visibility("default")))
