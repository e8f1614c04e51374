/*
 * Instantiates the read and write codec for each query model.
 */
#include "api/generated/query_models.h"

#include "api/generated/model_codec_impl.h"

namespace zorv::models {
ZORV_QUERY_MODELS(ZORV_INSTANTIATE_MODEL_CODEC)
}  // namespace zorv::models
