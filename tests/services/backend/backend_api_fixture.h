#pragma once
#include "backend_fixture.h"
namespace ruvo::backend::testing {
using BackendApiTest = BackendFixture;
}
