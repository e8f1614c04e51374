/*
 * Expands ZORV_INSTANTIATE_MODEL_CODEC once for each model ZORV_BILLING_MODELS lists.
 */
#include "api/generated/billing_models.h"

#include "api/generated/model_codec_impl.h"

namespace zorv::models {
ZORV_BILLING_MODELS(ZORV_INSTANTIATE_MODEL_CODEC)
}  // namespace zorv::models
