#include "platform/ToolkitFunction.h"

#include <gtest/gtest.h>

namespace {

// Every call the program looks up is there in a window program; a missing
// one would quietly switch a feature off.
TEST(ToolkitFunction, FindsEachCallTheProgramUsesAndNoOther) {
    const char* const used[] = {
        "gdk_notify_startup_complete",
        "gdk_display_get_default",
        "gdk_display_flush",
        "gtk_dialog_response",
        "gtk_menu_popdown",
        "g_filename_to_uri",
        "g_app_info_launch_default_for_uri",
        "g_error_free",
        "g_free",
        "gtk_window_get_focus",
        "gtk_window_set_focus",
        "gtk_widget_get_toplevel",
        "gtk_widget_is_sensitive",
        "gtk_widget_get_visible",
        "g_object_ref",
        "g_object_unref",
        "gtk_key_snooper_install",
        "gtk_key_snooper_remove",
        "gdk_event_copy",
        "gdk_event_free",
        "gtk_main_do_event",
        "gtk_widget_get_pango_context",
        "gtk_scrolled_window_set_overlay_scrolling",
    };
    for (const char* name : used)
        EXPECT_NE(nullptr, FindToolkitFunction<void (*)()>(name)) << name;
    EXPECT_EQ(nullptr, FindToolkitFunction<void (*)()>("orvex_no_such_call"));
}

} // namespace
