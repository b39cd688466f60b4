// jsdom's Blob cannot give its bytes as a promise; the page reads them that way to hash a file.
// Only the suites that pick files load this: with it, the fetch of the test runner takes a Blob
// for a stream it cannot read.
Blob.prototype.arrayBuffer ??= function arrayBuffer(this: Blob) {
  return new Promise<ArrayBuffer>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.readAsArrayBuffer(this);
  });
};
