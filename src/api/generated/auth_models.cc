/*
 * Expands ZORV_INSTANTIATE_MODEL_CODEC once for each model ZORV_AUTH_MODELS lists.
 */
#include "api/generated/auth_models.h"

#include "api/generated/model_codec_impl.h"

namespace zorv::models {
ZORV_AUTH_MODELS(ZORV_INSTANTIATE_MODEL_CODEC)
}  // namespace zorv::models
