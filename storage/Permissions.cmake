# target_sources(orvex_storage PRIVATE ...) for this part of the layer.
