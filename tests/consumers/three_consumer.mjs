// Reads {"mode": "threejs" | "gltf" | "print", "forms": [text, …], "points": [[x, y, z], …]} on
// stdin and prints {"version": …, "images": [[[x, y, z], …] for each form]} as three.js maps the
// points, or, for print, {"version": …, "printed": [{…} for each form]}, or for nodes
// {"version": …, "loaded": [elements, …], "evaluated": [elements, …]}:
//   threejs: the text is evaluated as it stands and Vector3.applyMatrix4 maps each point;
//   gltf:    the text is a node's member in a minimal glTF document whose mesh holds the
//            points; GLTFLoader loads it and the node's matrixWorld maps its positions;
//   print:   the text (a threejs form) is evaluated and the Matrix4 printed as three.js prints
//            it: elements, toArray(), JSON.stringify of it and of an Object3D holding it, and
//            GLTFExporter's document of that object, with the node's matrix and as TRS;
//   nodes:   GLTFLoader loads the document "gltf" and gives the matrixWorld of each node
//            named in "names", beside the Matrix4 each text of "forms" (a threejs form) makes.
import { readFileSync } from 'node:fs';

import * as THREE from 'three';
import { GLTFExporter } from 'three/examples/jsm/exporters/GLTFExporter.js';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';

// Node has no ProgressEvent; FileLoader (which reads the data: URI buffer) sends one.
globalThis.ProgressEvent ??= class extends Event {
    constructor(type, init = {}) {
        super(type);
        Object.assign(this, init);
    }
};

const input = JSON.parse(readFileSync(0, 'utf8'));
const threePackage = JSON.parse(readFileSync(new URL('./node_modules/three/package.json', import.meta.url), 'utf8'));

function mapped(matrix, points) {
    return points.map((p) => {
        const v = new THREE.Vector3(p[0], p[1], p[2]).applyMatrix4(matrix);
        return [v.x, v.y, v.z];
    });
}

function evaluated(text) {
    return new Function('THREE', `"use strict"; return (${text});`)(THREE);
}

function gltfDocument(nodeMember, points) {
    const positions = new Float32Array(points.flat());
    const lo = [0, 1, 2].map((j) => Math.min(...points.map((p) => p[j])));
    const hi = [0, 1, 2].map((j) => Math.max(...points.map((p) => p[j])));
    const uri = 'data:application/octet-stream;base64,' + Buffer.from(positions.buffer).toString('base64');
    return `{"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
 "nodes": [{${nodeMember}, "mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": 0}]}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": ${points.length}, "type": "VEC3",
                "min": ${JSON.stringify(lo)}, "max": ${JSON.stringify(hi)}}],
 "bufferViews": [{"buffer": 0, "byteLength": ${positions.byteLength}}],
 "buffers": [{"byteLength": ${positions.byteLength}, "uri": "${uri}"}]}`;
}

function loaded(text, points) {
    return new Promise((resolve, reject) => {
        new GLTFLoader().parse(gltfDocument(text, points), '', (gltf) => {
            gltf.scene.updateMatrixWorld(true);
            const found = [];
            gltf.scene.traverse((object) => {
                if (object.isPoints) found.push(object);
            });
            if (found.length !== 1) return reject(new Error(`${found.length} point sets loaded`));
            const position = found[0].geometry.attributes.position;
            const images = [];
            for (let i = 0; i < position.count; ++i) {
                const v = new THREE.Vector3().fromBufferAttribute(position, i).applyMatrix4(found[0].matrixWorld);
                images.push([v.x, v.y, v.z]);
            }
            resolve(images);
        }, reject);
    });
}

async function printed(text) {
    const matrix = evaluated(text);
    const object = new THREE.Object3D();
    object.matrixAutoUpdate = false;
    object.matrix.copy(matrix);
    const split = new THREE.Object3D();
    matrix.decompose(split.position, split.quaternion, split.scale);
    const exporter = new GLTFExporter();
    return {
        elements: JSON.stringify(matrix.elements),
        toArray: JSON.stringify(matrix.toArray()),
        matrix4: JSON.stringify(matrix),
        object3d: JSON.stringify(object),
        gltf_matrix: JSON.stringify(await exporter.parseAsync(object, { trs: false })),
        gltf_trs: JSON.stringify(await exporter.parseAsync(split, { trs: true })),
    };
}

function nodesLoaded(text, names) {
    return new Promise((resolve, reject) => {
        new GLTFLoader().parse(text, '', (gltf) => {
            gltf.scene.updateMatrixWorld(true);
            resolve(names.map((name) => {
                const object = gltf.scene.getObjectByName(name);
                if (!object) throw new Error(`no node ${name} loaded`);
                return Array.from(object.matrixWorld.elements);
            }));
        }, reject);
    });
}

const version = `three.js r${THREE.REVISION} (npm three ${threePackage.version}), Node ${process.version}`;
if (input.mode === 'nodes') {
    const loaded = await nodesLoaded(input.gltf, input.names);
    const made = input.forms.map((text) => Array.from(evaluated(text).elements));
    console.log(JSON.stringify({ version, loaded, evaluated: made }));
    process.exit(0);
}
if (input.mode === 'print') {
    const all = [];
    for (const text of input.forms) all.push(await printed(text));
    console.log(JSON.stringify({ version, printed: all }));
    process.exit(0);
}

const images = [];
for (const text of input.forms)
    images.push(input.mode === 'gltf' ? await loaded(text, input.points) : mapped(evaluated(text), input.points));
console.log(JSON.stringify({ version, images }));
