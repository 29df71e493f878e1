// A plain GTK 4 window of 1440 x 900 that draws 240 candles and a
// cross-hair at the pointer with cairo, all of it on every motion: what a
// chart's cursor move costs on screen without any toolkit of ours.
#include <gtk/gtk.h>
#include <math.h>

// Activate builds the window, connects Motion to the pointer and gives Draw to the drawing area.
// From then on a motion stores its position in g_x and g_y and queues a redraw, and Draw reads
// them back when GTK paints. The candles are computed from their index on each paint, with nothing
// cached, so a cursor move costs the whole picture.
enum { kWidth = 1440, kHeight = 900, kCandles = 240 };

// Negative until the first motion, which keeps Draw from painting a cross-hair before then.
static double g_x = -1, g_y = -1;

static void Draw(GtkDrawingArea* area, cairo_t* cr, int w, int h, gpointer data) {
    (void)area;
    (void)data;
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
    cairo_paint(cr);
    // Leaves a margin of 40 on either side: at width 1440 the step is 1360 / 240, about 5.67.
    const double step = (w - 80.0) / kCandles;
    for (int i = 0; i < kCandles; ++i) {
        const double x = 40 + i * step;
        const double mid = h * 0.4 + sin(i * 0.2) * h * 0.15;
        const double body = 10 + (i * 13) % 40;
        const int up = i % 3 != 0;
        cairo_set_source_rgb(cr, up ? 0.9 : 0.1, up ? 0.2 : 0.8, 0.2);
        cairo_move_to(cr, x + step * 0.35, mid - body);
        cairo_line_to(cr, x + step * 0.35, mid + body + 12);
        cairo_stroke(cr);
        cairo_rectangle(cr, x, mid - body / 2, step * 0.7, body);
        cairo_fill(cr);
        // The volume column.
        cairo_rectangle(cr, x, h - 40 - (i * 7) % 120, step * 0.7, (i * 7) % 120);
        cairo_fill(cr);
    }
    if (g_x >= 0) {
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_set_line_width(cr, 1);
        // The half centres the one-unit line on a pixel column at scale 1: 100.7 becomes 100.5,
        // covering 100 to 101, where a whole number would blur over two columns.
        cairo_move_to(cr, floor(g_x) + 0.5, 0);
        cairo_line_to(cr, floor(g_x) + 0.5, h);
        cairo_move_to(cr, 0, floor(g_y) + 0.5);
        cairo_line_to(cr, w, floor(g_y) + 0.5);
        cairo_stroke(cr);
    }
}

static void Motion(GtkEventControllerMotion* c, double x, double y, gpointer area) {
    (void)c;
    g_x = x;
    g_y = y;
    gtk_widget_queue_draw(GTK_WIDGET(area));
}

static void Activate(GtkApplication* app, gpointer data) {
    (void)data;
    GtkWidget* win = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(win), "gtk_cross_anchor");
    gtk_window_set_default_size(GTK_WINDOW(win), kWidth, kHeight);
    gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), Draw, NULL, NULL);
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(Motion), area);
    // The widget takes ownership of the controller, so it is not unreferenced here.
    gtk_widget_add_controller(area, motion);
    gtk_window_set_child(GTK_WINDOW(win), area);
    gtk_window_present(GTK_WINDOW(win));
}

int main(int argc, char** argv) {
    GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(Activate), NULL);
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
