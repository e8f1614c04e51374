/*
 * Instantiates ReadModel and WriteModel once for each error model listed in ZORV_ERROR_MODELS.
 */
#include "api/generated/error_models.h"

#include "api/generated/model_codec_impl.h"

namespace zorv::models {
ZORV_ERROR_MODELS(ZORV_INSTANTIATE_MODEL_CODEC)
}  // namespace zorv::models
