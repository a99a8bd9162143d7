#pragma once
// Every member type's codec (member_codec.h says what a codec has).

#include "zelvane/codec/internal/codecs/bool_codec.h"
#include "zelvane/codec/internal/codecs/embedded_codec.h"
#include "zelvane/codec/internal/codecs/number_codecs.h"
#include "zelvane/codec/internal/codecs/query_mode_codec.h"
#include "zelvane/codec/internal/codecs/text_codec.h"
