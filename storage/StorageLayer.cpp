// Keeps the layer library non-empty while its parts are being added.
