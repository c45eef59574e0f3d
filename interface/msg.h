// Messages and tooltips.
#pragma once

void msg_tooltip_countdown();
