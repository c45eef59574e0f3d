// Feedback markers: the animated marks of orders on their way.
#pragma once

void marker_update_all();
