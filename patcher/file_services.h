// The patcher model's share in the file layer's services
// (files/patcher_model.h): installed before the first start-up step.
#pragma once

namespace tessel::patcher {

void installFileServices();

} // namespace tessel::patcher
