// The image modules the pages import are typed as Next.js serves them (next-env.d.ts is written only
// by a build, so the type check does not wait for one).
/// <reference types="next/image-types/global" />
