// Copy propagation, dead stores, slot compaction, backward copy propagation and renaming on
// methods made by hand in quadruple form; expected code worked out by hand from the rules.
#include <gtest/gtest.h>

#include "dfQ_copypropa.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

class CopyProp : public QuadTest {};

} // namespace
