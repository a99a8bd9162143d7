#pragma once
// The codec is linked into the message library; what it exports is exported
// from there.

#define ZV_CODEC_API __attribute__((visibility("default")))
