// All wire models of the portal's web API.
#pragma once

#include "api/generated/auth_models.h"
#include "api/generated/billing_models.h"
#include "api/generated/enums.h"
#include "api/generated/error_models.h"
#include "api/generated/query_models.h"
#include "api/generated/task_models.h"
#include "api/runtime/problem_details.h"
