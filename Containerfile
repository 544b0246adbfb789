# kov's container image, built by hand from the release binaries: FROM
# scratch, the one static file /kov as its entrypoint, and two labels.
# Put the binaries (kov-3.0-linux-<platform>) in a folder DIR; the builder
# picks each platform's binary by TARGETARCH and TARGETVARIANT (linux/arm/v7
# takes kov-3.0-linux-arm-v7). REVISION is the commit they were built from,
# the image's revision label ("unknown" if not given):
#   docker buildx build --platform linux/amd64,linux/arm/v7 --build-arg REVISION="$(git rev-parse HEAD)" -f Containerfile DIR
#   buildah build --platform linux/arm64 --build-arg REVISION="$(git rev-parse HEAD)" -f Containerfile DIR
# packaging/release does not use this file: it sets each platform of its
# images itself (buildah 1.28 records linux/arm/v5 as v7 from a build), and
# the release test checks that this file gives the release's layer.
FROM scratch
ARG TARGETARCH
ARG TARGETVARIANT=
ARG VERSION=3.0
ARG REVISION=unknown
COPY --chmod=0755 kov-${VERSION}-linux-${TARGETARCH}${TARGETVARIANT:+-${TARGETVARIANT}} /kov
LABEL org.opencontainers.image.version=${VERSION} org.opencontainers.image.revision=${REVISION}
ENTRYPOINT ["/kov"]
