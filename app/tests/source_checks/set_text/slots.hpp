// A case for outside_set_text.cmake, never compiled: a struct of the app's that holds a record.
struct PropSlot {
    Prop prop;
    double size = 1;
};
