// Whether the GPU path may be tried (--gpu on|off; on unless told).
#pragma once

void gpu_set_allowed(bool allowed);
bool gpu_allowed();
