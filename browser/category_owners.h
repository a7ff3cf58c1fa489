// The category owner classes, each registered once with its category name
// (categoryowner_register). categoryowners_initclasses registers them all,
// in the order of the interface classes' set-up.
#pragma once

namespace tessel::browser {

void objects_categoryowner_initclass();
void audio_categoryowner_initclass(); // with the box class "bbbang"
void video_categoryowner_initclass();
void image_categoryowner_initclass();
void snippet_categoryowner_initclass();
void vorlix_categoryowner_initclass();
void lumo_categoryowner_initclass();
void collections_categoryowner_initclass();
void plugin_categoryowner_initclass();
void kytdsp_categoryowner_initclass();
void kytwft_categoryowner_initclass();
void kytop_dsp_categoryowner_initclass();
void kytop_wft_categoryowner_initclass();

void categoryowners_initclasses();

} // namespace tessel::browser
